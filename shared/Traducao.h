#pragma once

// Puts the Portuguese captions and button texts into every standard dialog of the process.
// Runs once at program start, before any window exists.
void Instala_Traducao();
