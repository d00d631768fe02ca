// The GTK application shell.
