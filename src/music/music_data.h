#pragma once

struct Song;

// Where the program keeps its music: the module under type "MUSIC", id 1,
// and instrument i's Ogg Vorbis stream under type "OGGVORBIS", id i. A
// tracker's module built in carries its samples itself: then there are no
// streams.
constexpr const char* kModuleResourceType = "MUSIC";
constexpr int kModuleResourceId = 1;
constexpr const char* kStreamResourceType = "OGGVORBIS";

// The start-up step of the music player: serves the built-in module through
// the five file callbacks, and its samples through DecodeOggSample when the
// program has instrument streams (from the module's own data otherwise), and
// creates the song (null when the module is missing or cannot be loaded).
Song* CreateMusicPlayer();

// The output channels the built-in song is meant for (mixer.h): kMono for
// our own song, whose instruments come as streams and which is mixed for
// the panned value alone; kStereo for a tracker's module built in.
int BuiltInSongChannels();
