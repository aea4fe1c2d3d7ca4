// The demo tune shipped as examples/demo.pt3: sixteen bars in A minor
// (about 15 seconds) for three channels: a lead, arpeggiated chords and a
// bass line with kick and snare, the last four bars on an envelope bass.
#pragma once
#include "core/model.h"

ModulePtr BuildDemoSong();
