// GL textures: render targets with their own framebuffer, textures made from
// pixels in memory, and textures over an encoded image that stays in the
// game data.  Only render targets get GL objects at once; everything else is
// uploaded the first time it is bound for drawing.
#include <algorithm>
#include <cstring>

#include "Graphics_API/CommonOpenGL.h"
#include "Graphics_API/Graphics_PNG.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

// All linked textures, newest first, chained through next; the two pixel-making functions link
// only for a valid size, and FreeTexture unlinks.
GLTexture* g_TextureList = nullptr;
int32_t g_GraphicsTextureBinds = 0;

namespace Graphics {
void BatchForgetTexture(GLTexture* texture);
void SendSamplerParameters();
}  // namespace Graphics

namespace {

const char* const kTexSource = "Files/Graphics_API/CommonOpenGL/TexturesM";

GLTexture* s_Current = nullptr;  // what drawing uses; null = texturing off
GLTexture* s_Bound = nullptr;    // last texture bound to GL_TEXTURE_2D
GLTexture* s_LastMade = nullptr;  // target of the stage form of UpdateTexture

enum ImageKind { IMG_UNKNOWN, IMG_RAW, IMG_PNG, IMG_PVR };

// Assembled byte by byte, so neither the alignment of the data nor the host's byte order matters.
int32_t ReadLE32(const uint8_t* p) { return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24); }
int32_t ReadBE32(const uint8_t* p) { return int32_t(uint32_t(p[3]) | uint32_t(p[2]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[0]) << 24); }

// Recognises the image and checks that its header (and for raw images its
// pixels) lie inside the data, so a malformed image is never read past its
// end; such an image counts as unknown.
ImageKind KindOf(const GLTexture* t, int* w = nullptr, int* h = nullptr, int* rawKind = nullptr) {
  const uint8_t* d = t->image;
  int n = t->imageSize;
  if (!d || n < 16) return IMG_UNKNOWN;
  int width = 0, height = 0;
  ImageKind kind = IMG_UNKNOWN;
  if (memcmp(d, "RAW ", 4) == 0) {
    width = ReadLE32(d + 4);
    height = ReadLE32(d + 8);
    int pk = ReadLE32(d + 12);
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) return IMG_UNKNOWN;
    // Pixel kind 1 takes two bytes per pixel, any other four; a 4 x 2 image of kind 0 needs 16 +
    // 32 = 48 bytes.
    int64_t need = 16 + int64_t(width) * height * (pk == 1 ? 2 : 4);
    if (need > n) return IMG_UNKNOWN;
    if (rawKind) *rawKind = pk;
    kind = IMG_RAW;
  } else if (ReadLE32(d) == 0x474E5089) {
    if (n < 24) return IMG_UNKNOWN;
    width = ReadBE32(d + 16);  // IHDR width and height
    height = ReadBE32(d + 20);
    kind = IMG_PNG;
  } else if (n >= 48 && memcmp(d + 44, "PVR!", 4) == 0) {
    height = ReadLE32(d + 4);
    width = ReadLE32(d + 8);
    kind = IMG_PVR;
  }
  if (w) *w = width;
  if (h) *h = height;
  return kind;
}

// Rounds a side up to 64, 128, 256, 512, 1024 or 2048: 300 gives 512, anything up to 64 (zero and
// negatives too) gives 64, and anything over 1024 gives 2048.
int PowerOfTwo(int side) {
  for (int p : {64, 128, 256, 512, 1024})
    if (side <= p) return p;
  return 2048;
}

void Link(GLTexture* t) {
  t->next = g_TextureList;
  g_TextureList = t;
}

void Unlink(GLTexture* t) {
  // Walking the link fields rather than the nodes lets the head be removed like any other entry;
  // an unlisted texture is ignored.
  for (GLTexture** p = &g_TextureList; *p; p = &(*p)->next) {
    if (*p == t) {
      *p = t->next;
      return;
    }
  }
}

void DeleteGLObjects(GLTexture* t) {
  if (t->glName > 0) g_GL->DeleteTexture(GLuint(t->glName));
  if (t->framebuffer > 0) g_GL->DeleteFramebuffer(GLuint(t->framebuffer));
  if (t->depthBuffer > 0) g_GL->DeleteRenderbuffer(GLuint(t->depthBuffer));
  // A name of -1 makes SetTexture and PushRenderTarget upload again; a framebuffer of 0 stays 0,
  // so a texture made without one keeps that mark.
  t->glName = -1;
  t->depthBuffer = -1;
  if (t->framebuffer > 0) t->framebuffer = -1;
}

void RebindCurrentFramebuffer() { g_GL->BindFramebuffer(g_CurrentFramebuffer < 0 ? 0 : GLuint(g_CurrentFramebuffer)); }

// Makes the GL texture and framebuffer of a render target.
void MakeRenderTargetObjects(GLTexture* t, bool check) {
  auto ck = [&](const char* step) {
    if (check) GL_CheckError(step);
  };
  // Binding the new texture and framebuffer bypasses the binding cache and GL's current
  // framebuffer; callers clear s_Bound, and the last step rebinds the current framebuffer.
  t->glName = int32_t(g_GL->GenTexture());
  ck("glGenTextures");
  g_GL->BindTexture(GL_TEXTURE_2D, GLuint(t->glName));
  ck("glBindTexture");
  g_GL->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  g_GL->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  ck("glTexParameterf");
  // Storage only, with no pixels: a new target's contents are undefined until it is drawn into or
  // cleared.
  g_GL->TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->Width(), t->Height(), GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  ck("glTexImage2D");
  t->framebuffer = int32_t(g_GL->GenFramebuffer());
  ck("glGenFramebuffersOES");
  g_GL->BindFramebuffer(GLuint(t->framebuffer));
  ck("glBindFramebufferOES(1)");
  g_GL->FramebufferTexture2D(GLuint(t->glName));
  ck("glFramebufferTexture2DOES");
  // Every render target has a depth buffer of its own, so that hidden-surface
  // removal works in the screen target and in surfaces alike.
  t->depthBuffer = int32_t(g_GL->GenRenderbuffer());
  g_GL->RenderbufferDepthStorage(GLuint(t->depthBuffer), t->Width(), t->Height());
  g_GL->FramebufferDepthRenderbuffer(GLuint(t->depthBuffer));
  ck("glFramebufferRenderbuffer");
  GLenum status = g_GL->CheckFramebufferStatus();
  if (status != GL_FRAMEBUFFER_COMPLETE_EXT) printf("Ooops frame buffer Kaput 0x%04x (%d)\n", status, status);
  RebindCurrentFramebuffer();
  ck("glBindFramebufferOES(2)");
}

}  // namespace

void GL_CheckError(const char* step) {
  // Each call reads and clears one pending GL error flag, so further errors can remain for later
  // checks.
  GLenum e = g_GL->GetError();
  if (e != GL_NO_ERROR) g_DebugConsole->Output("OpenGL Error Check: %s: 0x%04X\n", step, e);
}

namespace Graphics {

GLTexture* CurrentTexture() { return s_Current; }
GLTexture* BoundTexture() { return s_Bound; }

// Clears both cached pointers and turns texturing off, so the next SetTexture binds again and
// resends sampler parameters; code that binds GL_TEXTURE_2D itself calls this first.
void ForgetTextureBinding() {
  s_Current = nullptr;
  s_Bound = nullptr;
  g_GL->Disable(GL_TEXTURE_2D);
}

void UnbindTexture() { ForgetTextureBinding(); }

GLTexture* CreateTexture(int width, int height, int levels, int flags, int format) {
  GL_CheckError("CreateTexture");
  auto* t = new GLTexture();
  t->format = format;
  // A non-positive size gives an unlinked texture marked by an all-ones sizeWord, which
  // CreateScreenTarget treats as failure.
  if (width <= 0 || height <= 0) {
    t->sizeWord = 0xFFFFFFFF;
    t->glName = 0;
    t->framebuffer = 0;
    return t;
  }
  Link(t);
  // Flag bit 0 makes a render target of the exact size with GL objects at once; other textures get
  // power-of-two sides and only a CPU buffer.
  bool target = (flags & 1) != 0;
  if (target) {
    t->SetSize(width, height, 63);
  } else {
    t->SetSize(PowerOfTwo(width), PowerOfTwo(height), levels - 1);
  }
  ForgetTextureBinding();
  if (!target) {
    g_DebugConsole->Output("Texture is new texture - %d,%d\n", t->Width(), t->Height());
    // Room for every texel plus 16 spare bytes; the buffer is sent to GL when the texture is first
    // bound.
    size_t bytes = size_t(t->Width()) * size_t(t->Height()) * 4 + 16;
    t->pixels = static_cast<uint32_t*>(MemoryManager::Alloc(int(bytes), kTexSource, __LINE__, true));
    s_LastMade = t;
    return t;
  }
  g_DebugConsole->Output("Texture is a render target - %d,%d\n", t->Width(), t->Height());
  MakeRenderTargetObjects(t, true);
  s_Bound = nullptr;  // the target's texture is bound now, not a cached one
  return t;
}

GLTexture* CreateTextureFromImage(const void* data, int size, TextureDescription* desc, int format, bool scalable) {
  auto* t = new GLTexture();
  t->flags = scalable ? 0 : 2;
  Link(t);
  // Only the pointer is stored, so the data must outlive the texture; nothing reaches GL until the
  // first bind.
  t->image = static_cast<const uint8_t*>(data);
  t->imageSize = size;
  t->format = format;
  t->ReadImageInfo();
  if (desc) {
    *desc = TextureDescription();
    desc->width = t->Width();
    desc->height = t->Height();
    desc->bpp = t->format == 6 ? 32 : 16;
    desc->format = t->format;
  }
  return t;
}

GLTexture* CreateTextureFromPixels(const uint32_t* pixels, int width, int height, TextureDescription* desc) {
  // The description is filled before the size is checked, so it is set even when an empty texture
  // comes back.
  if (desc) {
    *desc = TextureDescription();
    desc->width = PowerOfTwo(width);
    desc->height = PowerOfTwo(height);
    desc->bpp = 32;
    desc->format = 6;
    desc->kind = 6;
    desc->extra = -1;
  }
  GL_CheckError("CreateTexture");
  auto* t = new GLTexture();
  t->format = 6;
  // Unlike CreateTexture, this empty texture gets no all-ones sizeWord and is not linked.
  if (width <= 0 || height <= 0) {
    t->glName = 0;
    t->framebuffer = 0;
    return t;
  }
  // Pixel images are at most 2048 on a side; a larger one is cut to fit.
  width = std::min(width, 2048);
  height = std::min(height, 2048);
  t->SetSize(PowerOfTwo(width), PowerOfTwo(height), 63);
  Link(t);
  ForgetTextureBinding();
  g_DebugConsole->Output("Texture is new texture - %d,%d\n", t->Width(), t->Height());
  size_t bytes = size_t(t->Width()) * size_t(t->Height()) * 4 + 16;
  t->pixels = static_cast<uint32_t*>(MemoryManager::Alloc(int(bytes), kTexSource, __LINE__, true));
  // UpdateTexture sends pixels to GL only when the texture already has a positive name; otherwise
  // the upload waits for the first bind.
  UpdateTexture(t, width, height, pixels);
  s_LastMade = t;
  return t;
}

// Targets the last texture made with a CPU buffer; once that texture is freed this is null and the
// call only returns true.
bool UpdateTexture(int /*stage*/, int width, int height, const uint32_t* pixels) {
  return UpdateTexture(s_LastMade, width, height, pixels);
}

bool UpdateTexture(GLTexture* t, int w, int h, const uint32_t* pixels) {
  if (w <= 0 || h <= 0 || !t || !t->pixels || !pixels) return true;
  int tw = t->Width(), th = t->Height();
  // A smaller image clears the whole buffer first: 300 x 200 into 512 x 256 copies 200 rows of 300
  // texels and leaves the rest zero.
  if (w < tw || h < th) memset(t->pixels, 0, size_t(tw) * size_t(th) * 4);
  int cw = std::min(w, tw), ch = std::min(h, th);  // never past the buffer
  for (int y = 0; y < ch; ++y) memcpy(t->pixels + size_t(y) * tw, pixels + size_t(y) * w, size_t(cw) * 4);
  g_DebugConsole->Output("Check TextureID\n");
  // An uploaded texture gets the whole buffer again; the bind bypasses the cache, hence
  // ForgetTextureBinding first.
  if (t->glName > 0) {
    ForgetTextureBinding();
    g_GL->BindTexture(GL_TEXTURE_2D, GLuint(t->glName));
    g_DebugConsole->Output("Check glTexParameterf\n");
    g_DebugConsole->Output("Check glTexImage2D\n");
    g_GL->TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, tw, th, GL_RGBA, GL_UNSIGNED_BYTE, t->pixels);
  }
  g_DebugConsole->Output("finished!!\n");
  return true;
}

void FreeTexture(GLTexture* t) {
  if (!t) return;
  // GL objects, CPU buffer, list entry, queued batch use and binding caches all drop the texture
  // before the delete; encoded image data is not freed here.
  DeleteGLObjects(t);
  if (t->pixels) MemoryManager::Free(t->pixels);
  t->pixels = nullptr;
  Unlink(t);
  BatchForgetTexture(t);
  if (s_Current == t || s_Bound == t) ForgetTextureBinding();
  if (s_LastMade == t) s_LastMade = nullptr;
  delete t;
}

// Drops only the GL objects: pixels, image and list entry stay, and the next bind or push uploads
// again; a render target comes back with new, empty objects.
void FlushTexture(GLTexture* t) {
  if (!t) return;
  if (s_Current == t || s_Bound == t) ForgetTextureBinding();
  DeleteGLObjects(t);
}

void SetTexture(int /*stage*/, GLTexture* t) {
  // Setting the current texture again, or any texture before graphics are ready, does nothing.
  if (t == s_Current || !g_GraphicsReady) return;
  if (!t) {
    g_GL->Disable(GL_TEXTURE_2D);
    s_Current = nullptr;
    return;
  }
  if (t->glName < 0) t->Upload();
  g_GL->Enable(GL_TEXTURE_2D);
  // The bind and sampler parameters go out only when GL has another texture bound; a texture whose
  // upload gave no name binds 0.
  if (t != s_Bound) {
    ++g_GraphicsTextureBinds;
    s_Bound = t;
    g_GL->BindTexture(GL_TEXTURE_2D, t->glName < 0 ? 0 : GLuint(t->glName));
    SendSamplerParameters();
  }
  s_Current = t;
}

}  // namespace Graphics

void GLTexture::ReadImageInfo() {
  int w = 0, h = 0, rk = 0;
  switch (KindOf(this, &w, &h, &rk)) {
    case IMG_RAW:
      format = rk == 1 ? 11 : 6;
      break;
    case IMG_PNG:
      getTextureInfo(this);  // size and format from the header, or unchanged
      return;
    case IMG_PVR:
      format = 6;
      break;
    default:
      return;  // unknown: the size stays empty
  }
  if (w > 0 && h > 0) SetSize(w, h, 0);
}

void GLTexture::Upload() {
  // Every branch binds textures behind the cache, so the cache is cleared first.
  Graphics::ForgetTextureBinding();
  if (image) {
    int w = 0, h = 0, rk = 0;
    switch (KindOf(this, &w, &h, &rk)) {
      case IMG_RAW:
        SetSize(w, h, 0);
        glName = int32_t(g_GL->GenTexture());
        g_GL->BindTexture(GL_TEXTURE_2D, GLuint(glName));
        if (rk == 1) {
          format = 11;
          // Pixels start after the 16-byte header; kind 1 is sent as 4-4-4-4 shorts, other kinds
          // as bytes.
          g_GL->TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, image + 16);
        } else {
          format = 6;
          g_GL->TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, GL_RGBA, GL_UNSIGNED_BYTE, image + 16);
        }
        break;
      case IMG_PNG:
        g_DebugConsole->Output("Texture #3 %d,%d\n", int(sizeWord & 0x1FFF), int((sizeWord >> 13) & 0x1FFF));
        GL_CheckError("GLError  #5");
        LoadTextureFromPNG();
        GL_CheckError("GLError  #6");
        break;
      case IMG_PVR:
        if (w > 0 && h > 0) SetSize(w, h, 0);
        format = 6;
        glName = int32_t(g_GL->GenTexture());
        g_GL->BindTexture(GL_TEXTURE_2D, GLuint(glName));
        break;
      // Unknown data leaves the name unchanged, so SetTexture tries the upload again the next time
      // it switches to this texture.
      default:
        g_DebugConsole->Output("FAILED\n");
        break;
    }
    return;
  }
  g_DebugConsole->Output("Texture #1 %d,%d\n", int(sizeWord & 0x1FFF), int((sizeWord >> 13) & 0x1FFF));
  if (sizeWord == 0xFFFFFFFF) return;
  if (pixels) {
    g_DebugConsole->Output("Texture #2 %d,%d\n", Width(), Height());
    glName = int32_t(g_GL->GenTexture());
    GL_CheckError("GLError  #1");
    g_GL->BindTexture(GL_TEXTURE_2D, GLuint(glName));
    GL_CheckError("GLError  #2");
    g_GL->TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, Width(), Height(), GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    GL_CheckError("GLError  #3");
    GL_CheckError("GLError  #4");
    return;
  }
  // A render target whose GL objects were flushed comes back empty.
  MakeRenderTargetObjects(this, false);
}

int GLTexture::LoadTextureFromPNG() {
  int w = -1, h = -1;
  // The size comes from the decoded image, not the header; PNG_FreeImage, which takes no argument,
  // releases the decoded pixels once they are sent.
  unsigned char* px = PNG_LoadImage(image, imageSize, &w, &h, false);
  if (!px || w <= 0 || h <= 0) {
    g_DebugConsole->Output("LoadTextureFromPNG :: a PNG error occured\n");
    if (px) PNG_FreeImage();
    return 0;
  }
  Graphics::ForgetTextureBinding();
  SetSize(w, h, 0);
  glName = int32_t(g_GL->GenTexture());
  g_GL->BindTexture(GL_TEXTURE_2D, GLuint(glName));
  g_GL->TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px);
  PNG_FreeImage();
  format = 6;
  return glName;
}

// When freeAfter comes back true the caller must call PNG_FreeImage after reading; GetTextureImage
// does.
uint32_t* GLTexture::GetPixels(bool* freeAfter) {
  if (freeAfter) *freeAfter = false;
  if (!image) return pixels;
  int w = 0, h = 0, rk = 0;
  switch (KindOf(this, &w, &h, &rk)) {
    case IMG_RAW:
      // Encoded images need not be 4-byte aligned in the game data; callers
      // read the pixels bytewise.
      return rk == 1 ? nullptr : reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(image + 16));
    case IMG_PNG: {
      int pw = -1, ph = -1;
      unsigned char* px = PNG_LoadImage(image, imageSize, &pw, &ph, false);
      if (!px) return nullptr;
      if (freeAfter) *freeAfter = true;
      return reinterpret_cast<uint32_t*>(px);
    }
    case IMG_PVR:
      // PVR data is not decoded here, so there are no pixels to give.
      return nullptr;
    default:
      g_DebugConsole->Output("FAILED\n");
      return nullptr;
  }
}
