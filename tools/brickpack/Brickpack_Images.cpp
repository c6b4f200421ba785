// Images named in the description: PNG files, rectangles of them and frames
// cut from them.
#include <json-c/json.h>

#include <algorithm>

#include "Brickpack.h"
#include "Graphics_API/Graphics_PNG.h"
#include "Platform/Console.h"

namespace {

// An integer member in [low, high], or the default when it is missing.
bool Member(json_object* obj, const char* key, int64_t low, int64_t high, int64_t* out, std::string* error) {
  json_object* member = nullptr;
  if (!json_object_object_get_ex(obj, key, &member)) return true;
  if (!json_object_is_type(member, json_type_int)) return Pack_Fail(error, std::string("\"") + key + "\" must be an integer");
  *out = json_object_get_int64(member);
  if (*out < low || *out > high) return Pack_Fail(error, std::string("\"") + key + "\" is out of range");
  return true;
}

// Copies a w-by-h rectangle whose top-left corner is at (x, y), one row at a time. The rectangle
// must lie inside from. ReadName's ranges and its frame arithmetic keep every cut inside the
// loaded image.
PackImage Cut(const PackImage& from, int x, int y, int w, int h) {
  PackImage out;
  out.width = w;
  out.height = h;
  out.pixels.resize(size_t(w) * size_t(h));
  for (int r = 0; r < h; r++)
    std::copy_n(from.pixels.begin() + long(size_t(y + r) * size_t(from.width) + size_t(x)), w,
                out.pixels.begin() + long(size_t(r) * size_t(w)));
  return out;
}

// One name: a text or an object.
bool ReadName(json_object* value, const std::string& folder, std::vector<PackImage>* frames, std::string* error) {
  // A text names a whole PNG, relative to folder, and gives exactly one frame.
  if (json_object_is_type(value, json_type_string)) {
    PackImage image;
    if (!Pack_LoadPNG(folder + json_object_get_string(value), &image, error)) return false;
    frames->push_back(std::move(image));
    return true;
  }
  if (!json_object_is_type(value, json_type_object))
    return Pack_Fail(error, "an image must be a file name, an object with \"file\" or an array of them");
  json_object* file = nullptr;
  if (!json_object_object_get_ex(value, "file", &file) || !json_object_is_type(file, json_type_string))
    return Pack_Fail(error, "an image object needs \"file\"");
  const std::string path = folder + json_object_get_string(file);
  PackImage whole;
  if (!Pack_LoadPNG(path, &whole, error)) return false;
  // The defaults take the whole image as a single frame. A columns value of 0 means "not given"
  // and is replaced below.
  int64_t x = 0, y = 0, w = whole.width, h = whole.height, count = 1, columns = 0;
  // The order of these reads matters: the ranges for width and height use x and y as just read.
  // For example, an image 100 pixels wide with x = 40 allows width from 1 to 60.
  if (!Member(value, "x", 0, whole.width - 1, &x, error) || !Member(value, "y", 0, whole.height - 1, &y, error) ||
      !Member(value, "width", 1, whole.width - x, &w, error) || !Member(value, "height", 1, whole.height - y, &h, error) ||
      !Member(value, "frames", 1, 65536, &count, error) || !Member(value, "columns", 1, 65536, &columns, error))
    return Pack_Fail(error, path + ": " + *error);
  // Without columns, all frames lie in one row.
  if (columns == 0) columns = count;
  // This is a rounded-up division. Suppose count is 10 and columns is 4, so rows is 3. With w =
  // 130 and h = 90, each frame is 32 by 30. Frame 5 is then cut at (x + 32, y + 30), and the
  // rightmost 2 pixels are never used.
  const int64_t rows = (count + columns - 1) / columns;
  const int64_t fw = w / columns, fh = h / rows;
  // This happens when there are more columns than pixels of width, or more rows than pixels of
  // height.
  if (fw < 1 || fh < 1) return Pack_Fail(error, path + ": the frames are smaller than a pixel");
  // Frames are taken left to right, then top to bottom.
  for (int64_t i = 0; i < count; i++)
    frames->push_back(Cut(whole, int(x + (i % columns) * fw), int(y + (i / columns) * fh), int(fw), int(fh)));
  return true;
}

}  // namespace

bool Pack_LoadPNG(const std::string& path, PackImage* image, std::string* error) {
  std::string bytes;
  if (!Pack_ReadText(path, &bytes)) return Pack_Fail(error, "cannot read " + path);
  // The decoder's console lines are the runtime's; the builder says it in
  // its own message.
  std::string console;
  // Whatever the decoder writes to the console goes into the string console, so nothing is
  // printed. That text is dropped. Capture must be turned off again before returning, even when
  // decoding fails.
  Console_SetCapture(&console);
  const bool ok = PNG_Decode(bytes.data(), bytes.size(), &image->pixels, &image->width, &image->height);
  Console_SetCapture(nullptr);
  if (!ok) return Pack_Fail(error, path + " is not a PNG image the runtime can read");
  return true;
}

bool Pack_ReadImages(json_object* value, const std::string& folder, std::vector<PackImage>* frames,
                     std::string* error) {
  // A single non-array value is read as one name. For an array, each entry's frames are appended
  // in order. On failure, frames may already hold frames from earlier entries.
  if (!json_object_is_type(value, json_type_array)) return ReadName(value, folder, frames, error);
  for (size_t i = 0; i < json_object_array_length(value); i++)
    if (!ReadName(json_object_array_get_idx(value, i), folder, frames, error)) return false;
  return true;
}

bool Pack_ReadImage(json_object* value, const std::string& folder, PackImage* image, std::string* error) {
  std::vector<PackImage> frames;
  if (!Pack_ReadImages(value, folder, &frames, error)) return false;
  // An object with "frames" greater than 1, or an array of several names, is rejected here.
  if (frames.size() != 1) return Pack_Fail(error, "one image is wanted here, not " + std::to_string(frames.size()));
  *image = std::move(frames[0]);
  return true;
}
