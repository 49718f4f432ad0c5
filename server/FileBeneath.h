// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <functional>
#include <optional>
#include <string>

// Reads the regular file that `relative` names beneath the directory `root`, opening one
// component at a time from the directory reached so far, so that no step can leave `root`
// however its entries change meanwhile: ".." never climbs above it, and a symbolic link is
// followed only within it (an absolute target through `rebase`, which gives the target's
// path relative to `root`, or nothing when it lies outside). Nothing when the name leads
// anywhere else, to anything but a regular file, or to one larger than maxSize bytes.
using RebaseAbsolute = std::function<std::optional<std::string>(const std::string &absolute)>;
std::optional<QByteArray> readFileBeneath(const std::string &root, const std::string &relative,
                                          qint64 maxSize, const RebaseAbsolute &rebase);
