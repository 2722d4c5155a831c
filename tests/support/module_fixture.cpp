#include "module_fixture.h"

LoadedModule& ModuleUnderTest() {
    static LoadedModule* module = new LoadedModule(DefaultModulePath());  // never unloaded: tests may hold its objects
    return *module;
}
