// The profiler statistics display: closes the profiler's frame and prints the busiest
// sections through a render context.
#pragma once

class oxCRenderContext;

// Moves every section's counters into its last-frame values, computes each section's share of
// the frame and, when the context has a font 0, prints the sections worth showing, busiest
// first. A null context only closes the frame.
void oxProfileDraw(oxCRenderContext* context);
