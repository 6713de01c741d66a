#pragma once
#include <cstdint>

struct Song;

// The music output and clock, pumped by the main loop: eight queued buffers
// of 1,024 frames at 44,100 Hz, mono or stereo (mixer.h). The clock counts
// frames.
bool StartSong(Song* song);
// Starts the song at fromSample, as if it had played from its start: the
// music before it plays silently, and the clock starts at that sample.
bool StartSongAt(Song* song, uint64_t fromSample);
// The sample at a music time (truncated).
uint64_t MusicMsToSamples(uint32_t ms);
// Puts the song, the voices and the channels back at the start of the song,
// as StartSong does, without touching the output.
void RewindSong(Song* song);
// Refills and queues every buffer the device is not holding.
void PumpAudio();
// Pumps once more and returns the music time in whole milliseconds: the
// samples handed to the device so far, so it runs ahead of what is audible
// by what is queued.
uint32_t GetMusicTimeMs();
// The same clock without pumping: it stands still while nothing pumps (the
// device plays what it holds, then silence).
uint32_t MusicClockMs();
// How long the full queue plays, in ms: frames further apart than this
// leave the device without sound between them.
double SoundQueueMs();
// Does nothing: the device and the song stay until the process ends.
bool StopSong(Song* song);

// The output device the next StartSong opens (a platform WAVE_* id); the
// default is the sound device, with the null device behind it.
void SetAudioDevice(uint32_t deviceId);
// The output's channels the next StartSong opens the device with: kMono
// (the default) or kStereo (mixer.h).
void SetOutputChannels(int channels);
int OutputChannels();
// Lets the on-demand device play frameCount frames, copied to destination
// (frameCount x OutputChannels() samples) when it is not null.
void ConsumeAudio(uint32_t frameCount, int16_t* destination);
// Frames handed to the device since StartSong, counted from the start of
// the song.
uint32_t SamplesMixed();
