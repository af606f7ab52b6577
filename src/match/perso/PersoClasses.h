#pragma once
// Binds the figure, pedestal, highlight, shirt-triangle and head symbols of the art library
// to their classes, so that instances the art nests (a pedestal's highlight, a figure's shirt
// triangles) get their behaviour too. Idempotent; the piece graphics call it themselves.
namespace match {

void registerPersoClasses();

}  // namespace match
