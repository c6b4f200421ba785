// The Ogg music stream: Tremor decodes into one shared area, a ring of
// OpenAL buffers takes turns on one source.  There is no decoding thread: decoding is
// spread over the frames in proportion to the time played, and a buffer is
// uploaded only when OpenAL has finished playing one.
#include "Sound/Linux/OggMusicStreamM.h"

#include <AL/al.h>

#include <cctype>
#include <cstring>
#include <string>

#include "Platform/Clock.h"
#include "Platform/Console.h"
#include "Support/Linux/LoadSave.h"

OggMusicStream g_MusicStream;

namespace {

char g_DecodeArea[kMusicDecodeSize];

void ReportIfError() {
  ALenum error = alGetError();
  if (error != AL_NO_ERROR) g_DebugConsole->Output("OpenAL error: %d\n", error);
}

}  // namespace

bool OggMusicStream::MusicPath(const char* name, char* path, size_t size) {
  if (name == nullptr || size == 0) return false;
  std::string built;
  if (name[0] == '/' || name[0] == '\\') {
    built = name;
  } else {
    built = GetBundlePrePend();
    for (const char* c = name; *c != '\0'; ++c) built += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
  }
  if (built.size() > 3) built.replace(built.size() - 4, 4, ".ogg");
  if (built.size() + 1 > size) return false;
  std::memcpy(path, built.c_str(), built.size() + 1);
  return true;
}

void OggMusicStream::StopAndUnqueue() {
  alSourceStop(m_Source);
  ALint queued = 0;
  alGetSourcei(m_Source, AL_BUFFERS_QUEUED, &queued);
  for (ALint i = 0; i < queued; ++i) {
    ALuint buffer = 0;
    alSourceUnqueueBuffers(m_Source, 1, &buffer);
    ReportIfError();
  }
}

bool OggMusicStream::FillBuffer(uint32_t buffer) {
  while (m_Fill <= kMusicDecodeSize - 1) {
    int section = 0;
    long n = ov_read(&m_Decoder, g_DecodeArea + m_Fill, kMusicDecodeSize - m_Fill, &section);
    if (n >= 1) {
      m_Fill += static_cast<int32_t>(n);
    } else if (n < 0) {
      g_DebugConsole->Output("ov_read error: %d\n", static_cast<int>(n));
      return false;
    } else if (m_Fill > 0) {
      break;  // end of file: upload what there is
    } else {
      return false;
    }
  }
  alBufferData(buffer, m_Format, g_DecodeArea, m_Fill, static_cast<ALsizei>(m_Info->rate));
  m_Fill = 0;
  ReportIfError();
  return true;
}

bool OggMusicStream::Refill(int32_t elapsedMs) {
  ALint processed = 0;
  alGetSourcei(m_Source, AL_BUFFERS_PROCESSED, &processed);

  // Decode ahead what the elapsed time played, in steps of 256 bytes.
  const int64_t bytes = static_cast<int64_t>(static_cast<double>(m_Info->channels) * 2.0 *
                                             static_cast<double>(m_Info->rate) * elapsedMs * 0.001);
  int64_t target = bytes <= 0 ? m_Fill : m_Fill + ((bytes + 128) & ~int64_t{255});
  if (target > kMusicDecodeSize) target = kMusicDecodeSize;
  while (m_Fill < target) {
    int section = 0;
    long n = ov_read(&m_Decoder, g_DecodeArea + m_Fill, static_cast<int>(target - m_Fill), &section);
    if (n <= 0) break;
    m_Fill += static_cast<int32_t>(n);
  }

  for (ALint i = 0; i < processed; ++i) {
    ALuint buffer = 0;
    alSourceUnqueueBuffers(m_Source, 1, &buffer);
    ReportIfError();
    m_Queued = FillBuffer(buffer);
    if (m_Queued) {
      alSourceQueueBuffers(m_Source, 1, &buffer);
      ReportIfError();
    }
  }
  return m_Queued;
}

bool OggMusicStream::Prime() {
  ALint state = 0;
  alGetSourcei(m_Source, AL_SOURCE_STATE, &state);
  if (state == AL_PLAYING) return true;
  m_Fill = 0;
  ALuint filled[kMusicBuffers];
  ALsizei count = 0;
  for (uint32_t buffer : m_Buffers)
    if (FillBuffer(buffer)) filled[count++] = buffer;
  if (count == 0) return false;
  alSourceQueueBuffers(m_Source, count, filled);
  alSourcePlay(m_Source);
  m_Queued = true;
  return true;
}

void OggMusicStream::Start(const char* name, bool loop) {
  if (m_Active) {
    StopAndUnqueue();
    ov_clear(&m_Decoder);
  }
  m_Active = m_Queued = m_Loop = false;
  if (!m_Created) {
    alGenBuffers(kMusicBuffers, m_Buffers);
    ReportIfError();
    alGenSources(1, &m_Source);
    ReportIfError();
    // Music plays at the ear, wherever game code moves the listener: a
    // source at the origin of the listener's own space, as the audio
    // engine's flat sounds are.  (At the origin of the world, music would
    // fade and pan as the listener moved away from it.)
    alSourcei(m_Source, AL_SOURCE_RELATIVE, AL_TRUE);
    ReportIfError();
    m_Created = true;
  }

  char path[kMusicPathSize];
  if (!MusicPath(name, path, sizeof(path))) {
    // A name too long for the path buffer is refused, never cut.
    g_DebugConsole->Output("Could not open Ogg file %s\n", name != nullptr ? name : "");
    return;
  }
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) {
    g_DebugConsole->Output("Could not open Ogg file %s\n", path);
    return;
  }
  int opened = ov_open(file, &m_Decoder, nullptr, 0);
  if (opened < 0) {
    std::fclose(file);
    g_DebugConsole->Output("Could not open Ogg stream: Error %d\n", opened);
    return;
  }
  m_Info = ov_info(&m_Decoder, -1);
  if (m_Info == nullptr || m_Info->channels < 1 || m_Info->rate < 1) {
    ov_clear(&m_Decoder);
    g_DebugConsole->Output("Could not open Ogg stream: Error %d\n", OV_EBADHEADER);
    return;
  }
  m_Format = m_Info->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
  if (!Prime()) {
    // Nothing to play: the file is closed again.
    ov_clear(&m_Decoder);
    return;
  }
  m_Active = true;
  m_Loop = loop;
}

void OggMusicStream::Update() {
  const int64_t now = GetMicroseconds() / 1000;
  const int32_t elapsed = m_LastUpdate != 0 ? static_cast<int32_t>(static_cast<uint32_t>(now - m_LastUpdate)) : 16;
  m_LastUpdate = now;
  if (!m_Active) return;

  ALint state = 0;
  alGetSourcei(m_Source, AL_SOURCE_STATE, &state);
  if (state == AL_PAUSED) return;
  Refill(elapsed);
  if (state != AL_STOPPED) return;
  if (m_Queued) {
    // The source ran dry while data remains.
    alSourcePlay(m_Source);
  } else if (m_Loop) {
    StopAndUnqueue();
    ov_time_seek(&m_Decoder, 0);
    Prime();
  } else {
    StopAndUnqueue();
    ov_clear(&m_Decoder);
    m_Active = false;
  }
}

void OggMusicStream::Stop() {
  if (m_Active) {
    StopAndUnqueue();
    ov_clear(&m_Decoder);
  }
  m_Active = m_Queued = m_Loop = false;
}

void OggMusicStream::Pause() {
  if (m_Active) alSourcePause(m_Source);
}

void OggMusicStream::Resume() {
  if (!m_Active) return;
  ALint state = 0;
  alGetSourcei(m_Source, AL_SOURCE_STATE, &state);
  if (state == AL_PAUSED) alSourcePlay(m_Source);
}

void OggMusicStream::Shutdown() {
  Stop();
  if (m_Created) {
    alDeleteSources(1, &m_Source);
    alDeleteBuffers(kMusicBuffers, m_Buffers);
    m_Source = 0;
    for (uint32_t& buffer : m_Buffers) buffer = 0;
    m_Created = false;
  }
}

void OggMusicStream::SetGain(float gain) {
  if (m_Created) alSourcef(m_Source, AL_GAIN, gain);
}

void OpenAL_PlayMP3(const char* name, bool loop) {
  g_DebugConsole->Output("OpenAL_PlayMP3: %s\n", name != nullptr ? name : "");
  g_MusicStream.Start(name, loop);
}
