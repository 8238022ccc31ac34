#pragma once
// Opens notebooks in `PagesController` for the library: the library asks for
// an open notebook view through its factory, and this one makes the notebook
// view with the library's editor bar, the cell's rectangle, the views to hide
// and the library's close handler. Making the factory also lets the notebook
// view read the editing text box's cursor line.

#include "shell/CommonViewController.h"

namespace scribora {

class PagesToolBar;

// The editor bar, with its brush and eraser panels, is made once and handed
// to every notebook opened.
CommonViewController::NotebookViewFactory makePagesControllerFactory();

} // namespace scribora
