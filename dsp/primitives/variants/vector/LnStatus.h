#pragma once

// The logarithms' status, shared by their bodies inside a build's anonymous namespace: the code of
// the first zero or negative input met, later ones ignored.

constexpr int lnStatusZero = 2;
constexpr int lnStatusNegative = 4;

void noteLnInput(int& status, bool zero, bool negative)
{
    if (status == 0)
        status = negative ? lnStatusNegative : zero ? lnStatusZero : 0;
}
