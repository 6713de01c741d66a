#pragma once
#include <cstdint>

#include "platform/gfx/d3d9.h"
#include "video/video_slots.h"

// Video clip slots: one renderer per clip index, filled while the archive
// loads. Clips load without gaps, so slots 0 .. LoadedClipCount() - 1 are the
// ones frame composition visits. A slot whose graph could not be built (or
// an empty slot) is safe to pass to every call below: it never plays, and
// RefreshVideoTexture / GetVideoTexture report nothing for it.

class VideoTextureRenderer;

// Builds the playback graph of the clip file at path into slot index, its
// frames going to textures of device (the program's one device), looping on.
// True when the graph was built (the clip then counts in LoadedClipCount).
bool LoadVideoClip(const char* path, uint32_t index, platform::IDirect3DDevice9* device);

// The number of clips whose graph was built.
uint32_t LoadedClipCount();

// Whether the slot's graph has been told to run.
bool IsClipPlaying(uint32_t index);

// Runs / stops the slot's graph when it is not yet running / running.
void PlayClip(uint32_t index);
void StopClip(uint32_t index);
// The playback rate, 1.0 = normal speed; takes effect from the next frame.
void SetClipRate(uint32_t index, float rate);

// Main thread, once per frame for each active clip: handles at most one
// playback event (rewinding at the end of the clip) and copies the current
// frame into the slot's texture. S_OK also when there is nothing to copy.
platform::HRESULT RefreshVideoTexture(uint32_t index);

// The slot's frame texture (no reference added), null for an empty or failed
// slot; what scene drawing binds for a material stage that names a video.
platform::IDirect3DTexture9* GetVideoTexture(uint32_t index);
VideoTextureRenderer* GetVideoRenderer(uint32_t index);

// Shutdown: stops and releases every slot's renderer and empties the slots.
void ReleaseVideoClips();
