// Deliberately includes a Widgets header; building this must fail.
#include <QtWidgets/QWidget>
int widgets_probe() { return 0; }
