// The scripted test double of the platform.
