// The game builder: reads a game description (JSON naming the game, its
// options, constants, scripts and rooms, with every piece of code in its own
// text file) and writes the game data file with its debug side file.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class GameFileWriter;
struct json_object;

struct PackScript {
  std::string name;
  std::string file;  // as written in the description
  std::string text;  // the code text read from the file
};

// One event of an object: its address and its code.
struct PackEvent {
  int32_t type = 0;
  int32_t number = 0;
  std::string file;
  std::string text;
};

// An object's physics properties (data version 6 and later; friction, awake
// and kinematic from version 9).  Shape 0 is a circle (its radius is the x
// of the second point), 1 a box and 2 a polygon (both given by the points).
struct PackObjectPhysics {
  bool enabled = false;
  bool sensor = false;
  int32_t shape = 0;
  float density = 0.5f;
  float restitution = 0.1f;
  int32_t group = 0;
  float linearDamping = 0.1f;
  float angularDamping = 0.1f;
  float friction = 0.2f;
  bool awake = true;
  bool kinematic = false;
  std::vector<std::pair<float, float>> points;
};

// A room's physics world (data version 6 and later).
struct PackRoomPhysics {
  bool enabled = false;
  float gravityX = 0.0f;
  float gravityY = 10.0f;
  float pixelToMetres = 0.1f;
};

struct PackObject {
  std::string name;
  PackObjectPhysics physics;
  int32_t sprite = -1;
  bool visible = true;
  bool solid = false;
  int32_t depth = 0;
  bool persistent = false;
  int32_t parent = -1;
  int32_t mask = -1;
  std::vector<PackEvent> events;
};

// An instance placed in a room; its object is named.
struct PackInstance {
  std::string object;
  int32_t x = 0;
  int32_t y = 0;
  std::string file;  // creation code, or empty
  std::string text;
};

// A timeline moment: its step and its code file.
struct PackMoment {
  int32_t time = 0;
  std::string file;
  std::string text;
};

struct PackTimeLine {
  std::string name;
  std::vector<PackMoment> moments;  // in increasing order of time
};

// A path's control point; speed is a percentage of the follower's speed.
struct PackPathPoint {
  float x = 0.0f;
  float y = 0.0f;
  float speed = 100.0f;
};

struct PackPath {
  std::string name;
  int32_t kind = 0;  // 0 straight, 1 smooth
  bool closed = true;
  int32_t precision = 4;
  std::vector<PackPathPoint> points;
};

// A room's background or foreground layer; its background by name.
struct PackLayer {
  bool visible = false;
  bool foreground = false;
  std::string background;
  int32_t x = 0, y = 0;
  bool htiled = true, vtiled = true;
  int32_t hspeed = 0, vspeed = 0;
  bool stretch = false;
};

// A room's view; the instance it follows by object name (none when empty).
struct PackView {
  bool visible = false;
  int32_t xview = 0, yview = 0, wview = 640, hview = 480;
  int32_t xport = 0, yport = 0, wport = 640, hport = 480;
  int32_t hborder = 32, vborder = 32, hspeed = -1, vspeed = -1;
  std::string object;
};

// A tile: a part of a background placed in a room.
struct PackTile {
  std::string background;
  int32_t x = 0, y = 0;
  int32_t left = 0, top = 0, width = 0, height = 0;
  int32_t depth = 0;
  float xscale = 1.0f, yscale = 1.0f;
  uint32_t colour = 0xFFFFFFFFu;  // blend in the low 24 bits, alpha on top
};

struct PackRoom {
  std::string name;
  std::string caption;
  int32_t width = 640;
  int32_t height = 480;
  int32_t speed = 30;
  bool persistent = false;
  uint32_t colour = 0xC0C0C0;
  std::string file;  // creation code, or empty
  std::string text;
  std::vector<PackInstance> instances;
  bool showColour = true;
  bool viewsEnabled = false;
  PackLayer layers[8];
  PackView views[8];
  std::vector<PackTile> tiles;
  PackRoomPhysics physics;
};

// A decoded image: 32-bit pixels, bytes red, green, blue, alpha, rows top
// first.
struct PackImage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;
};

// A sprite: its frames (all of one size), origin, flags and bounding box.
struct PackSprite {
  std::string name;
  std::vector<PackImage> frames;
  int32_t xorigin = 0, yorigin = 0;
  bool precise = true, transparent = true, smooth = false, preload = true;
  int32_t bboxMode = 0;             // 0 automatic, 1 the whole frame, 2 manual
  int32_t bbox[4] = {0, 0, 0, 0};   // left, top, right, bottom (mode 2)
  bool separateMasks = true;        // one mask per frame, else one for all
};

// A background: one image (a room layer, a tile set, or drawn by code).
struct PackBackground {
  std::string name;
  PackImage image;
  bool transparent = false, smooth = false, preload = true;
  // The image fills a texture page of its own, so that its texture is the
  // image alone (3D shapes repeat a texture across its whole page).
  bool ownPage = false;
};

// A glyph of a font: its character, its box on the font's image, the pen's
// advance after it and the offset of its left edge from the pen.
struct PackGlyph {
  uint16_t code = 0;
  int16_t x = 0, y = 0, w = 0, h = 0;
  int16_t shift = 0, offset = 0;
};

// A font of the description: from a font file (rasterised at its size) or
// from a glyph sheet (a PNG image and its glyph table).
struct PackFont {
  std::string name;
  std::string family;  // the font's own name; a font file's family by default
  std::string file;    // font file path, or empty
  bool sheet = false;  // made from a glyph sheet: the image and glyph table below
  PackImage image;
  std::vector<PackGlyph> glyphs;
  int32_t size = 12;
  bool bold = false;
  bool italic = false;
  int32_t first = 32;
  int32_t last = 127;
  int32_t antialias = 3;
  int32_t charset = 0;
};

// A font's glyph image as it goes onto a texture page, and the glyphs'
// boxes on it.
struct PackFontSheet {
  std::string family;
  PackImage image;
  std::vector<PackGlyph> glyphs;
};

// A sound: a WAVE file embedded in the game file, or an Ogg Vorbis file
// placed beside it as music.
struct PackSound {
  std::string name;
  std::string file;  // as written in the description
  bool music = false;
  int32_t kind = 0;
  double volume = 1.0;
  double pan = 0.0;
  bool preload = true;
  int32_t effects = 0;
  std::vector<uint8_t> bytes;  // the file's contents
};

// A function of an extension package: the name game code calls it by, the
// library symbol (or "#define" name), its id (callable as 500000 + id), its
// call kind (12 the C convention), its argument kinds and its result kind
// (1 string, 2 real; other values are stored as given).
struct PackExtensionFunction {
  std::string name;
  std::string external;
  int32_t id = 0;
  int32_t kind = 12;
  std::vector<int32_t> args;
  int32_t result = 2;
};

// A file of an extension package (absent: written as a null record).
struct PackExtensionFile {
  bool present = true;
  std::string file;
  int32_t kind = 1;  // 1 native library, 2 script text, 3 no data, 4 data file
  std::string init;
  std::string final;
  std::vector<PackExtensionFunction> functions;
};

// An extension package (absent: written as a null record).
struct PackExtension {
  bool present = true;
  std::string name;
  std::string folder;
  std::vector<PackExtensionFile> files;
};

struct PackGame {
  std::string name;
  std::string displayName;
  std::string configName = "Default";
  int32_t dataVersion = 8;
  int32_t gameId = 0;
  int32_t steamAppId = 0;  // header field 120 (data version 13)
  int32_t windowWidth = 640;
  int32_t windowHeight = 480;
  uint32_t optionFlags = 0;  // header option flags
  bool debug = false;
  int32_t texturePageSize = 2048;  // the largest texture page the builder makes

  // Options chunk.
  bool fullScreen = false;
  bool newAudio = false;
  bool showCursor = true;
  uint32_t windowColor = 0xFFFFFF;
  bool setDisplayMode = false;
  bool allErrorsFatal = false;
  bool errorOnUnsetVariable = false;
  bool createEventFirst = false;
  std::vector<std::pair<std::string, std::string>> constants;

  std::vector<PackScript> scripts;
  std::vector<PackSprite> sprites;
  std::vector<PackBackground> backgrounds;
  std::vector<PackObject> objects;
  std::vector<PackRoom> rooms;
  std::vector<PackTimeLine> timelines;
  std::vector<PackFont> fonts;
  std::vector<PackPath> paths;
  std::vector<PackSound> sounds;
  std::vector<PackExtension> extensions;
};

// The whole file as text; false when it cannot be read.
bool Pack_ReadText(const std::string& path, std::string* out);
// Sets the message and answers false, for the readers' error returns.
bool Pack_Fail(std::string* error, const std::string& text);

// The code of an event or a timeline moment: the text of its "file", or the
// code made from its "actions" list (Brickpack_Actions.cpp).  False with a
// message in `error`.
bool Pack_ReadEventCode(json_object* entry, const std::string& folder, std::string* file, std::string* text,
                        std::string* error);

// Reads the description and the code files it names (paths relative to the
// description's folder).  False with a message in `error`.
bool Pack_ReadDescription(const std::string& path, PackGame* game, std::string* error);

// Reads the "objects" array of the description (Brickpack_Objects.cpp).
bool Pack_ReadObjects(json_object* objects, const std::string& folder, PackGame* game, std::string* error);
// Lets the compiler resolve the game's object names while it builds.
void Pack_InstallObjectNames(const PackGame& game);
// The name under which an object's event code is compiled.
std::string Pack_EventCodeName(const PackGame& game, const PackObject& object, const PackEvent& event);
// Writes the OBJT chunk; with compiled code the events' code indices run
// from firstCode in object and event order.
void Pack_WriteObjects(const PackGame& game, bool compile, int32_t firstCode, GameFileWriter& w);

// Reads a room's settings, creation code and instances
// (Brickpack_Rooms.cpp).
bool Pack_ReadRoom(json_object* entry, const std::string& folder, int32_t dataVersion, PackRoom* room,
                   std::string* error);
// Instance records of all rooms: their ids run from 100001 in room and
// record order, so the header's last instance id is 100000 + this.
int32_t Pack_InstanceRecordCount(const PackGame& game);
// Compiles (or checks) the rooms' code pieces in the order Pack_WriteRooms
// numbers them: each room's creation code, then its instances' creation
// codes.  The callback compiles one piece and answers false on an error.
bool Pack_ForEachRoomCode(const PackGame& game,
                          bool (*piece)(void* context, const std::string& name, const std::string& text),
                          void* context);
// Lets the compiler resolve the game's room names while it builds.
void Pack_InstallRoomNames(const PackGame& game);
// Writes the ROOM chunk; with compiled code the code indices of the rooms'
// pieces run from firstCode.  False with a message for an unknown object.
bool Pack_WriteRooms(const PackGame& game, bool compile, int32_t firstCode, GameFileWriter& w, std::string* error);

// Timelines (Brickpack_TimeLines.cpp): reading the "timelines" array,
// their names as constants, their moments' code pieces in the order
// Pack_WriteTimeLines numbers them (timeline by timeline, moment by
// moment), and the TMLN chunk.
bool Pack_ReadTimeLines(json_object* timelines, const std::string& folder, PackGame* game, std::string* error);
void Pack_InstallTimeLineNames(const PackGame& game);
bool Pack_ForEachTimeLineCode(const PackGame& game,
                              bool (*piece)(void* context, const std::string& name, const std::string& text),
                              void* context);
void Pack_WriteTimeLines(const PackGame& game, bool compile, int32_t firstCode, GameFileWriter& w);

// Images named in the description (Brickpack_Images.cpp): a text
// "path.png" (the whole file), an object {"file": "path.png", "x", "y",
// "width", "height"} (a rectangle of it, by default the whole image), with
// "frames": N (and "columns": C, by default N) cutting that rectangle into N
// equal frames read row by row, or an array of such names, their frames in
// order.  Paths are relative to the description's folder.
bool Pack_ReadImages(json_object* value, const std::string& folder, std::vector<PackImage>* frames,
                     std::string* error);
// Exactly one image.
bool Pack_ReadImage(json_object* value, const std::string& folder, PackImage* image, std::string* error);
// A PNG file of any colour type and depth.
bool Pack_LoadPNG(const std::string& path, PackImage* image, std::string* error);

// The texture pages (Brickpack_TexturePages.cpp).  Writers add the images
// they draw from and write the file offsets of their page entries into
// their records; the pages are packed and written (TPAG, then TXTR with one
// PNG per page) when the file is finished.
class TexturePages {
 public:
  explicit TexturePages(int32_t pageSize = 2048) : m_PageSize(pageSize) {}
  // Adds an image, cut to its visible pixels unless trim is false, and
  // answers the index of its page entry.  An image on a page of its own is
  // neither cut nor bordered, and its page has exactly its size.
  int32_t Add(const PackImage& image, bool trim = true, bool ownPage = false);
  int32_t Count() const { return static_cast<int32_t>(m_Entries.size()); }
  // Writes a field holding the file offset of entry `index`'s TPAG record.
  void Offset(GameFileWriter& w, int32_t index);
  // Packs the images onto pages and writes TPAG and TXTR (nothing when no
  // image was added); false with a message for an image larger than the
  // runtime reads.
  bool Write(GameFileWriter& w, std::string* error);

 private:
  struct Entry {
    PackImage image;  // the stored (trimmed) image
    int32_t xOffset = 0, yOffset = 0, originalWidth = 0, originalHeight = 0;
    int32_t page = -1, x = 0, y = 0;
    int label = -1;
    bool ownPage = false;
  };
  int32_t m_PageSize;
  std::vector<Entry> m_Entries;
};

// Sprites (Brickpack_Sprites.cpp) and backgrounds
// (Brickpack_Backgrounds.cpp): reading their arrays, their names as
// constants in code and as the names objects, layers and tiles use, and the
// SPRT and BGND chunks, whose frames and images go on the texture pages.
bool Pack_ReadSprites(json_object* sprites, const std::string& folder, PackGame* game, std::string* error);
bool Pack_ReadBackgrounds(json_object* backgrounds, const std::string& folder, PackGame* game, std::string* error);
int32_t Pack_FindSprite(const PackGame& game, const std::string& name);
int32_t Pack_FindBackground(const PackGame& game, const std::string& name);
void Pack_InstallImageNames(const PackGame& game);
void Pack_WriteSprites(const PackGame& game, TexturePages& pages, GameFileWriter& w);
void Pack_WriteBackgrounds(const PackGame& game, TexturePages& pages, GameFileWriter& w);

// A room's layers, views and tiles (Brickpack_RoomLayers.cpp): read from
// its description, and their records written into its ROOM record (false
// with a message for a background or object that does not exist).
bool Pack_ReadRoomLayers(json_object* entry, PackRoom* room, std::string* error);
// Physics properties of objects and rooms (Brickpack_Physics.cpp): read from
// an object's or room's "physics" member, and written into its record.
bool Pack_ReadObjectPhysics(json_object* entry, int32_t dataVersion, PackObjectPhysics* physics, std::string* error);
bool Pack_ReadRoomPhysics(json_object* entry, int32_t dataVersion, PackRoomPhysics* physics, std::string* error);
void Pack_WriteObjectPhysics(const PackObjectPhysics& physics, int32_t dataVersion, GameFileWriter& w);
void Pack_WriteRoomPhysics(const PackRoomPhysics& physics, GameFileWriter& w);
bool Pack_WriteRoomLayers(const PackGame& game, const PackRoom& room, int backgrounds, int views, GameFileWriter& w,
                          std::string* error);
bool Pack_WriteRoomTiles(const PackGame& game, const PackRoom& room, int tiles, int32_t* nextTileId,
                         GameFileWriter& w, std::string* error);
int32_t Pack_TileCount(const PackGame& game);

// Fonts (Brickpack_Fonts.cpp): reading the "fonts" array, their names as
// constants, rasterising a font file into a glyph sheet, and the FONT chunk.
bool Pack_ReadFonts(json_object* fonts, const std::string& folder, PackGame* game, std::string* error);
void Pack_InstallFontNames(const PackGame& game);
bool Pack_RasterizeFont(const PackFont& font, PackFontSheet* sheet, std::string* error);
// The font's glyph sheet: rasterised from its file, or its image as given.
bool Pack_MakeFontSheet(const PackFont& font, PackFontSheet* sheet, std::string* error);
// Adds every font's glyph image to the pages and writes the FONT chunk.
bool Pack_WriteFonts(const PackGame& game, TexturePages& pages, GameFileWriter& w, std::string* error);

// Paths (Brickpack_Paths.cpp): reading the "paths" array, their names as
// constants, and the PATH chunk.
bool Pack_ReadPaths(json_object* paths, PackGame* game, std::string* error);
void Pack_InstallPathNames(const PackGame& game);
void Pack_WritePaths(const PackGame& game, GameFileWriter& w);

// Sounds (Brickpack_Sounds.cpp): reading the "sounds" array, their names as
// constants, the SOND and AUDO chunks, and the music files copied into the
// game file's folder.
bool Pack_ReadSounds(json_object* sounds, const std::string& folder, PackGame* game, std::string* error);
void Pack_InstallSoundNames(const PackGame& game);
void Pack_WriteSounds(const PackGame& game, GameFileWriter& w);
bool Pack_PlaceMusic(const PackGame& game, const std::string& gameFile, std::string* error);

// Extension packages (Brickpack_Extensions.cpp): reading the "extensions"
// array, their functions found by the compiler as the runner finds them,
// the name the function binding can find an extension function id by, and
// the EXTN chunk.
bool Pack_ReadExtensions(json_object* extensions, PackGame* game, std::string* error);
void Pack_InstallExtensionNames(const PackGame& game);
// The name of a function of that id that the runner's lookup finds it by;
// empty when there is none.
std::string Pack_ExtensionCallName(const PackGame& game, int32_t id);
void Pack_WriteExtensions(const PackGame& game, GameFileWriter& w);

// Writes the game data file and its debug side file.  With compile set the
// code is compiled to bytecode (CODE, VARI, FUNC and the string table),
// otherwise stored as text.  False with a message in `error`.
bool Pack_Build(const PackGame& game, bool compile, std::vector<uint8_t>* gameFile,
                std::vector<uint8_t>* debugFile, std::string* error);
