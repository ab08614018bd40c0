#include "cardwell_app.h"

// The one application object; start-up runs it.
CCardwellApp theApp;
