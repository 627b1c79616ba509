// kavrin-keys builds on the instance, not on the editor's front end.
#include "instance/editor_instance.h"
#include <frontend/command_line.h>
