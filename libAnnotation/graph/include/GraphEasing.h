#pragma once

// Easing curves of the graph drawer's animation: the value at time t of a
// move from start to end lasting duration.

float easeIn(float t, float start, float end, float duration);
float easeOut(float t, float start, float end, float duration);
float easeInOut(float t, float start, float end, float duration);
