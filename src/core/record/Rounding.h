#pragma once

#include <cstdint>

// The roundings that stock, use and area values share. Stored values depend on how
// half-way cases go, so every routine decides them exactly, never through a sum of
// doubles that could land just beside the half.

// Last digit 1, 2 down to 0; 3, 4 up to 5; 6, 7 down to 5; 8, 9 up to the next ten.
// Negative numbers are left unchanged.
int RoundTo5(int n);
// Last digit 1..4 down, 5..9 up to the next ten; negative numbers unchanged.
int RoundTo10(int n);
// The nearest integer, halves away from zero.
int RoundHalfUp(double x);
// The multiple of step nearest to x, exactly half a step going up; a negative x gives
// the multiple next toward zero. step must be at least 1.
int RoundToStep(uint16_t step, double x);
