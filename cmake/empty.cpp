// SPDX-License-Identifier: GPL-3.0-or-later
// Keeps a subsystem library valid while it has no sources of its own.
