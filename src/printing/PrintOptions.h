#pragma once

// Print options that the print dialogs change and the description form and the main
// window read; both start off.
inline int PrintNaturaNames = 0; // Natura 2000 zones printed by their full names
inline int NotesRowsJoin = 0;    // the notes lines of a description joined into one block
