// Gives each test folder's precompiled header a target of its own to be built in.
