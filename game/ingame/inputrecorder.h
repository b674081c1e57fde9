// inputRecorder: records what the game reads of its keyboard and mouse, and the game clock's
// steps, to "c:\input.rec" and plays them back in place of the devices. Declared here as far as
// the pause box uses it; its code comes with the in-game interface.
#pragma once

class inputRecorder {
  public:
    // While paused every device read is live and nothing is written.
    static void setPaused(bool paused);
};
