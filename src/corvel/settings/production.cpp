// Settings of `corvel`: the production services.
#include "corvel/settings/settings_values.inc"
