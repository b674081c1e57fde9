// The words that name the languages in the data folders, by the settings' language number:
// 0 English, 1 French, 2 German, 3 Spanish, 4 Italian, 5 Polish. Plain data, so that the sound
// generator stages its folders under the same words the game looks in.
#pragma once

constexpr int kLanguageCount = 6;
constexpr const char* kLanguageWords[kLanguageCount] = {"eng", "fre", "ger", "spa", "ita", "pol"};
