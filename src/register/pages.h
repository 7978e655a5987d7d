// The register's pages as the cash office reaches them: the way back from
// the cash count.
#pragma once
#include "kernel/page_interface.h"

namespace tarvo {

class RegisterPages : public PageService {
public:
    void Count_Cash_Resume() override;
};

}  // namespace tarvo
