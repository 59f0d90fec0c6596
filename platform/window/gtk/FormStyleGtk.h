#pragma once

// The look of the window's form on the default screen: a 9-point CJK font for labels, entries
// and buttons without the theme's tall padding, group boxes in the window's background. Call
// once, after gtk_init.
void installFormStyle();
