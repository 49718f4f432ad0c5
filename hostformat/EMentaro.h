// SPDX-License-Identifier: MIT
#pragma once

#include "core/Exception.h"

// Every error that the host link raises itself.
class EMentaro : public platform::Exception
{
public:
    using platform::Exception::Exception;
};
