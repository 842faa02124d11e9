#pragma once

// Ids with a meaning of their own in the customer tables.
namespace CustomerIds {

// The group of every customer without one; never deleted.
inline constexpr int defaultGroup = -999;
// Written into call_info.cust_id and orders.cust_id when their customer is deleted.
inline constexpr int deletedCustomer = -999;

} // namespace CustomerIds
