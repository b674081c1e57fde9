// options: the tuning object (made at start-up, applied at every game start), and the weather
// modifiers read at game start. Declared here as far as the shell uses them; their code
// comes with the object type catalogue.
#pragma once

class options {
  public:
    options();
    ~options();
    void loadAndApply();
};

extern options* theTuning;

// Reads the weather modifiers at game start.
void loadWeather();
