// Keeps the simulated-platform library non-empty until its first fake arrives.
