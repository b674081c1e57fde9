// The game's built-in object type records: the defaults every game starts from before tuning
// changes their balance values.
#pragma once

// Puts a record of its own into every entry 1..162 of objectInfoTable (replacing what is there)
// and leaves entries 0 and 163..168 null. It runs once before the main function; a type whose
// record cannot be allocated keeps a null entry.
void installBuiltInCatalogue();
