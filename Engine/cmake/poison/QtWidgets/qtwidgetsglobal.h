// Reached only when engine code includes a Qt Widgets header.
#error "The engine library must not include Qt Widgets headers; widgets belong to the editor."
