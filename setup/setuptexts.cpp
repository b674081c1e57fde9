// The text table. Accented letters are single Windows-1252 bytes: \xE9 é, \xF6 ö, \xF3 ó,
// \xED í, \x92 the right single quotation mark.
#include "setuptexts.h"

// Holds the program's texts in one flat array of pointers, which setupReadmeName and setupText
// index by arithmetic alone. The language blocks follow the order of the file names, and each
// block follows setupTextId, so a text added or dropped in one block shifts the texts after it.
// Some literals are split after an accented letter because a hex escape takes in as many hex
// digits as follow: unsplit, the c of "cran" would join \xE9.
const char* const setupTextTable[SETUP_LANGUAGES + SETUP_LANGUAGES * SETUP_TEXTS] = {
    "readme_eng.txt",
    "readme_fre.txt",
    "readme_ger.txt",
    "readme_spa.txt",
    "readme_ita.txt",
    // English
    "Device Selection",
    "Resolution Selection",
    "Screen Format",
    "Texture Format",
    "Detail Options",
    "Reflections",
    "Shadows",
    "Detail Textures",
    "Force FX",
    "Mipmapping",
    "Anti-aliasing",
    "Particle",
    "V-Sync",
    "PROFILE",
    "System Info",
    "CLOSE",
    "Loading test screen...",
    "Profiling, please wait... %3.3f fps",
    "Profiler",
    // French
    "Choix de la carte",
    "Choix de la r\xE9solution",
    "Format d\x92\xE9"
    "cran",
    "Format des textures",
    "Options d'affichage",
    "Reflets",
    "Ombres",
    "Texture des d\xE9tails",
    "Effets de force",
    "Mappage mip",
    "Anticr\xE9nelage",
    "Particules",
    "V-Sync",
    "PROFIL",
    "System Info",
    "FERMER",
    "Chargement de l'\xE9"
    "cran test...",
    "Parametrage en cours. Patientez...  %3.3f fps",
    "Profil",
    // German
    "Kartenwahl",
    "Aufl\xF6sung",
    "Bildformat",
    "Texturformat",
    "Detail-Optionen",
    "Reflexionen",
    "Schatten",
    "Detailtexturen",
    "Force FX",
    "Mipmapping",
    "Anti-aliasing",
    "Partikel",
    "V-Sync",
    "PROFIL",
    "System Info",
    "SCHLIESSEN",
    "Bitte warten, Grafiken werden geladen...",
    "Profilerstellung, bitte warten...  %3.3f fps",
    "Profilerstellung",
    // Spanish
    "Selecci\xF3n del dispositivo",
    "Selecci\xF3n de la resoluci\xF3n",
    "Formato de la pantalla",
    "Formato de las texturas",
    "Opciones de detalle",
    "Reflejos",
    "Sombras",
    "Detalle de texturas",
    "Force FX",
    "Control de mipmap",
    "Suavizado de bordes",
    "Part\xED"
    "culas",
    "V-Sync",
    "PERFIL",
    "System Info",
    "CERRAR",
    "Cargando pantalla de prueba...",
    "Creando perfil, espera unos instantes...  %3.3f fps",
    "Administrador de perfiles",
    // Italian
    "Selezione scheda",
    "Selezione risoluzione",
    "Formato video",
    "Formato texture",
    "Opzioni dettaglio",
    "Riflessi",
    "Ombre",
    "Dettaglio texture",
    "FX forze",
    "Mipmapping",
    "Anti-aliasing",
    "Particelle",
    "V-sinc",
    "PROFILO",
    "System Info",
    "CHUIDO",
    "Caricamento schermata di test...",
    "Profilo in corso, attendere... %3.3f fps",
    "Creatore di profili",
};

const char* setupReadmeName(int language) {
    // The language number is itself the index here. Out of range gives null, with no fall back to
    // English as in setupText.
    return (language >= 0 && language < SETUP_LANGUAGES) ? setupTextTable[language] : nullptr;
}

const char* setupText(int language, int n) {
    if (n < 0 || n >= SETUP_TEXTS)
        return "";
    // Only the language falls back: language 9 with text 15 gives "CLOSE", while a bad text number
    // has already returned "".
    if (language < 0 || language >= SETUP_LANGUAGES)
        language = 0;
    // German "SCHLIESSEN" is language 2, text 15: 5 + 2 * 19 + 15 = 58.
    return setupTextTable[SETUP_LANGUAGES + language * SETUP_TEXTS + n];
}
