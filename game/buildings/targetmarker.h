// Wildlife and object effects as the game root drives them. Declared here as far as the shell
// uses them; their code comes with the building types and effects.
#pragma once

class qALife {
  public:
    static void updateAll();
    static void deleteAll();
};

void deleteAllObjectEffects();
