/* Ids shared by the test resource script and the tests. */
#ifndef KERNEL_TEST_IDS_H
#define KERNEL_TEST_IDS_H
#define IDC_FILENAME 2000
#define IDC_INSTALLED (8000 + 5)
#define IDS_LONG 301
typedef int not_a_number;
#define GREETING "not a number either"
#endif
