#pragma once

struct Song;

// Where the program keeps its music: the module under type "MUSIC", id 1,
// and instrument i's Ogg Vorbis stream under type "OGGVORBIS", id i.
constexpr const char* kModuleResourceType = "MUSIC";
constexpr int kModuleResourceId = 1;
constexpr const char* kStreamResourceType = "OGGVORBIS";

// The start-up step of the music player: serves the built-in module through
// the five file callbacks and its samples through DecodeOggSample, and creates
// the song (null when the module is missing or cannot be loaded).
Song* CreateMusicPlayer();
