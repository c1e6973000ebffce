// tavelon-icon: the icon command of tavelon-cli on its own, for a build whose tavelon-cli does not
// run on the build machine. The browser build runs it under node to draw the page's icons.
//   tavelon-icon --size N [--background RRGGBB] --out FILE.png
int RunIcon(int argc, char** argv);

int main(int argc, char** argv) { return RunIcon(argc, argv); }
