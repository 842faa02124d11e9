// Gives the precompiled header of the window libraries a target of its own.
