#pragma once

// Renders and presents one frame at frameTimeMs.
void renderFrame();
