// The product-master look-up of the back office (task 1).
#pragma once
#include "backoffice/backoffice_request.h"

namespace tarvo {

// Task 1's answer, asked with ProductMasterQuery of element 0 of
// gOnline.gProductLookup (on a runner: the request waits off the
// user-interface thread). Empties elements 1 to 10; when element 0 holds a
// product code and gProductLookupOn is 1, puts the answer's "category",
// "class" and "department" into elements 1 to 3 (empty when absent). False
// only when the request failed (the elements stay empty): the caller logs it
// and decides what to tell.
bool ASP_Product_Master(const BackOfficeResult& answer);

}  // namespace tarvo
