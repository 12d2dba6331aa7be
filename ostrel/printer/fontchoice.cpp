/* The program-wide font record with its start values. */
#include "ostrel/printer/printer.h"

/* Weight normal, character set "any" and no font chosen yet; everything else starts at zero. */
FONTCHOICE fontChoice = {
    .nWeight = 400,
    .bCharSet = 255,
    .bNoFontChosen = 1,
};
