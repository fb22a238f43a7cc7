/*
 * Makes a TempMachine through setup: the Maker creates the machine, then installs into it if
 * asked. It may hold options by reference because the base constructor calls it at once and does
 * not keep it.
 */
#include "testing/setup_machine.h"

#include "w9x/setup.h"

namespace w9x {

TestMachine::TestMachine() : TestMachine(Options{}) {}

TestMachine::TestMachine(const Options &options)
    : TempMachine([&options](const std::filesystem::path &root) {
        setup::MachineOptions mo;
        mo.colors = options.colors;
        mo.homeDrive = std::filesystem::path();  // tests never see the user's home folder
        setup::CreateMachine(root, mo);
        if (options.install) {
          setup::InstallOptions io;
          io.programs = options.programs;
          io.standInForMissing = true;
          setup::Install(root, io);
        }
      }) {}

}  // namespace w9x
