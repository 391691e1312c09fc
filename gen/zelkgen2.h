// ZELKGEN2, the application generator of the zELK art group.
#pragma once

namespace zelkgen2 {

// The whole run: logo, title, the form, ZELK.APP, the credits. Returns 1.
int main();
// Pulses light grey between black and bright blue until a key is waiting.
void fancypause();

}  // namespace zelkgen2
