#pragma once

namespace tessaly::simulate {

// e^x and ln x from exact IEEE operations only. The C library's exp and log
// are not correctly rounded, and their last bit differs between libraries;
// that bit could turn a draw, and so the file, on another machine.
double portableExp(double x);  // x <= 0
double portableLog(double x);  // x >= 0; -infinity at 0

} // namespace tessaly::simulate
