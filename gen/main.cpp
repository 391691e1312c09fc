// The zelkgen2 binary: the application generator on the emulated PC, shown in
// the terminal. A ZELK.APP that could not be written is told on standard
// error once the terminal is restored.
#include "gen/zelkgen2.h"
#include "platform/launch/launch.h"

namespace {

// Designated initialisers must follow the order in which BinaryInfo declares its members, so a new
// entry goes in its declared place. The value of .binary is written with its full namespace
// because the plain name already means the object being defined here. Adjacent literals join into
// one string, so each row of text carries its own \n. The texts repeat by hand what the generator
// does, such as the 24 characters of an answer, and have to change with it. By the statuses
// listed, a run that reaches its end gives 1, so a calling script cannot take nonzero as failure.
const platform::launch::BinaryInfo kGenerator = {
    .name = "zelkgen2",
    .binary = platform::launch::kGenerator,
    .description =
        "The zELK application generator: the group's logo and title screens, each\n"
        "with its light grey breathing from black to bright blue and back (a cycle of\n"
        "about 2.3 s) until a key, then a form of six questions for those who want\n"
        "to join. The answers are written to ZELK.APP in the current folder (code\n"
        "page 437, DOS line ends), and the credits end the run. Runs full screen in\n"
        "an 80x25 terminal or larger.\n",
    .directory_use = "write ZELK.APP in DIR",
    .keys =
        "  any key      leaves the logo screen, then the title screen, at the end of\n"
        "               the pulse's cycle under way\n"
        "  typing       answers the question at the cursor, up to 24 characters\n"
        "  Backspace    rubs out the last character (Left does too)\n"
        "  Esc          cancels the answer: \\, and it starts again on the row below\n"
        "  Enter        ends the answer and moves to the next question\n"
        "  F1, Right    copies one character of the template, the answer before\n"
        "  F2 x, F4 x   copy, skip the template up to the character x\n"
        "  F3           copies the rest of the template (the second answer's: the first)\n"
        "  Del, Ins     skips one character of the template; insert mode on or off\n"
        "  F5           shows @ and starts again below, the line as the template\n"
        "  F7, Ctrl-J   keeps a 00h byte (^@); goes on on the row below\n"
        "  Tab          is kept as a tab, shown as blanks to the next tab stop\n"
        "  Ctrl-letter  is kept as its control code, shown as ^ and the letter\n"
        "  Ctrl-Z, F6   is DOS's end of input, shown as ^Z, even after 24 characters;\n"
        "               Backspace takes it back, Enter then ends the answers there:\n"
        "               what precedes it is kept, the rest stay blank\n"
        "  Ctrl-C       ends the generator; no ZELK.APP is written\n",
    .exit_statuses =
        "  0  the script ended before the generator did\n"
        "  1  the run ended (the DOS program always ended with 1)\n"
        "  2  a mistake on the command line or in the script, a folder that\n"
        "     cannot be entered, no terminal to run in, or a snap not written\n",
};

}  // namespace

// The generator's own main is handed over uncalled, so launch decides whether and when it runs.
// What launch returns becomes the exit status of the process. The plain kGenerator is the
// description above, not launch's constant of that name.
int main(int argc, char** argv) { return platform::launch::launch(kGenerator, zelkgen2::main, argc, argv); }
