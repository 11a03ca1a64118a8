#include "window/mainwindow.h"

void MainWindow::setDns() { }
