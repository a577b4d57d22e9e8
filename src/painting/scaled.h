#pragma once

namespace App {

// A size given for 100 % at the interface scale in force (the configured one,
// else the screen's): 125 % and 150 % round the product minus 0.01 to the
// nearest integer, so exact halves go down (2 at 125 % is 2, 3 at 150 % is 4)
// and negative sizes move away from zero (-2 at 125 % is -3); 200 % doubles.
// Unlike the style tables' own rule the sign is not kept aside first. A
// product beyond the int range stops at its end.
int scaled(int size);

} // namespace App
