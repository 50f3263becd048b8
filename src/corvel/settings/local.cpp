// Settings of `corvel-local`: every service is corvel-devservice on the loopback port.
#include "corvel/settings/settings_values.inc"
