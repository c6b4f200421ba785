// The music player of the sound device: one Ogg Vorbis file at a time,
// decoded with Tremor into a 32768-byte area and played through two OpenAL
// buffers queued on one source, refilled from the frame tick.
//
// Games name their music with the endings ".mp3", ".mid" or ".midi"; the
// stream opens the Ogg file of that name: a relative name lower-cased under
// "assets/", an absolute one as it is, the last four characters of the path
// replaced by ".ogg".
#pragma once

#include <cstdint>
#include <cstdio>

#include <tremor/ivorbisfile.h>

// Each buffer holds one decode area: 32768 bytes, about 0.19 s of 44.1 kHz
// stereo.  Twelve of them queued keep about two seconds of music ahead of the
// source, so a game whose process waits that long for a processor (a busy
// machine) is not heard to stop and start.
constexpr int32_t kMusicDecodeSize = 32768;
constexpr int kMusicBuffers = 12;

class OggMusicStream {
 public:
  // Opens the file of that music name and starts it (replacing what plays).
  void Start(const char* name, bool loop);
  // Once per frame: decodes ahead in proportion to the time since the last
  // update, refills processed buffers, restarts a source that ran dry, and
  // loops or ends the music when it has played out.
  void Update();
  void Stop();
  void Pause();
  void Resume();
  // As Stop, then deletes the OpenAL buffers and source.
  void Shutdown();
  void SetGain(float gain);
  bool IsActive() const { return m_Active; }

  // The path Start opens for a music name; false (nothing to open) when it
  // does not fit the 1024-byte path buffer.
  static bool MusicPath(const char* name, char* path, size_t size);

 private:
  bool FillBuffer(uint32_t buffer);
  bool Refill(int32_t elapsedMs);
  // Fills and queues up to two buffers and plays; false when there was no
  // data at all.
  bool Prime();
  void StopAndUnqueue();

  OggVorbis_File m_Decoder{};
  vorbis_info* m_Info = nullptr;
  uint32_t m_Buffers[kMusicBuffers] = {};
  uint32_t m_Source = 0;
  int32_t m_Format = 0;
  int64_t m_LastUpdate = 0;
  int32_t m_Fill = 0;
  bool m_Active = false;
  bool m_Created = false;
  bool m_Queued = false;
  bool m_Loop = false;
};

extern OggMusicStream g_MusicStream;

constexpr size_t kMusicPathSize = 1024;

// Writes "OpenAL_PlayMP3: %s\n" and starts the stream.
void OpenAL_PlayMP3(const char* name, bool loop);
