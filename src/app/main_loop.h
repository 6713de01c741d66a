#pragma once

// Takes window messages while there are any; each time the queue is empty it
// runs the idle step (pump audio, read the clock, render a frame). Returns
// after WM_QUIT has been taken.
void runMainLoop(void (*idleStep)());
