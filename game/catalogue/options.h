// options: the tuning object (made at start-up, applied at every game start), and the
// catalogue's preparation for a game. Declared here as far as the shell uses them; their code
// comes with the object type catalogue.
#pragma once

class options {
  public:
    options();
    ~options();
    void loadAndApply();
};

extern options* theTuning;

// The catalogue's preparation at game start (model extents, class lists, minimum tech levels)
// and the weather modifiers.
void prepareCatalogue();
void loadWeather();
