/*
 * Defines the one LensState record, zero-filled before any code runs.
 */
#include "lens/lens_state.h"

LensStateRecord LensState;
