// The start-up module: the program's error reporter, through which start-up and the few game
// failures a player must see show their warnings. Declared here as far as the world uses it; its
// code comes with the start-up.
#pragma once

class wininit {
  public:
    // The non-null texts joined into one message of at most 80 characters, in a warning box
    // when show is set.
    void report_error(const char* caption, bool show, const char* text1, const char* text2,
                      const char* text3);
    // The message of the last report.
    const char* getLastReport() const;
};

extern wininit theWininit;
